# headless/: the backend on a virtual clock with a window nobody sees, in
# both builds (under Node it is the only one).
layer_sources(headless
  headless_backend.cpp)
