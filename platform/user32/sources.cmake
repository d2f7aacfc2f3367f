# user32/: classes, windows, the message queue, timers, painting and what a
# paint sends out, DefWindowProcA, message boxes; desktop.cpp is the core
# the rest share.
layer_sources(user32
  application_icon.cpp
  clock.cpp
  default_window_procedure.cpp
  desktop.cpp
  frame_output.cpp
  message_box.cpp
  message_queue.cpp
  paint.cpp
  rectangles.cpp
  run_ahead.cpp
  system_metrics.cpp
  timers.cpp
  user_clock.cpp
  wide_forms.cpp
  window_classes.cpp
  window_dc.cpp
  window_events.cpp
  windows.cpp)
