# capture/: the file formats of what the layer saves, PNG and GIF, the
# capture folder's names, fingerprints and frames files, and the drawing
# tolerance two pictures are judged by; they know nothing of windows.
layer_sources(capture
  fingerprint.cpp
  frame_judge.cpp
  frame_folder.cpp
  NATIVE
    # libpng's and giflib's writers. The browser build has neither library:
    # web/png_store.cpp and web/no_recording.cpp stand in their place.
    gif_recording.cpp
    png_file.cpp)
