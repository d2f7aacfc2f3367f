# session/: scripted sessions, from parsing the script to carrying out its
# steps through the backend's user actions, and the progress line.
layer_sources(session
  progress.cpp
  script.cpp
  session.cpp)
