# sdl2/: the desktop window, native only (the browser's window is the page,
# web/); its X11 and Wayland parts have folders and lists of their own.
# message_box_child.cpp is the child process SDL shows a message box in,
# which must end, trace and write nothing as the program would.
layer_sources(sdl2
  NATIVE
    message_box_child.cpp
    sdl2_backend.cpp
    sdl2_events.cpp
    sdl2_input.cpp
    sdl2_layer_keys.cpp
    sdl2_message_box.cpp
    sdl2_placement.cpp
    sdl2_presenter.cpp
    sdl2_video.cpp
    sdl2_window.cpp)
