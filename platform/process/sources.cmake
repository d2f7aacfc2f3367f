# process/: the top: every area's state and reset(), the settings, the ends
# of a run and the choice of backend. main.cpp, the start-up that calls
# WinMain, is a target of its own (platform_main, ../CMakeLists.txt), so
# that the programs and the SDK link the one object.
layer_sources(process
  choose_backend.cpp
  command_line.cpp
  context.cpp
  process_exit.cpp
  settings.cpp
  BROWSER
    # What a page or Node cannot do, refused as the settings are read.
    browser_limits.cpp)
