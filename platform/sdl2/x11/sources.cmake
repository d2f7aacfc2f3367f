# sdl2/x11/: what the desktop window does with Xlib beside SDL: a broken
# connection and the server's errors, a server that never answers, mapping
# the window, its frame and place on the screen, its state as the window
# manager keeps it, its properties and frames put from shared memory
# (MIT-SHM). Native only.
layer_sources(sdl2/x11
  NATIVE
    x11_connection.cpp
    x11_errors.cpp
    x11_frame.cpp
    x11_mapping.cpp
    x11_probe.cpp
    x11_properties.cpp
    x11_shm_image.cpp
    x11_window_state.cpp)
