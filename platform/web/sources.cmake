# web/: the browser's backend, the page (web_backend.cpp), and what the
# browser build compiles in place of native files (docs/architecture.md,
# "Builds").
layer_sources(web
  BROWSER
    web_backend.cpp
    # For capture/png_file.cpp: PNG files without libpng.
    png_store.cpp
    # For capture/gif_recording.cpp: no giflib, no recordings.
    no_recording.cpp
    # For the C library's wmemset, which the rasterizer fills spans with:
    # emscripten's stores 32 bits at a time, this one 128.
    wide_fill.cpp)
