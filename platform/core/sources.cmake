# core/: the base that everything may use: the trace, the operations made to
# fail, handles, text, output files, signals, error lines and the one fatal
# path; standard_streams.cpp keeps the three standard streams open whatever
# the process was started with.
layer_sources(core
  error_line.cpp
  failures.cpp
  freed_memory.cpp
  output_file.cpp
  signals.cpp
  standard_streams.cpp
  text.cpp
  trace.cpp)
