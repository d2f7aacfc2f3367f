# sdl2/wayland/: the probe for a reachable Wayland display. Native only.
layer_sources(sdl2/wayland
  NATIVE
    wayland_probe.cpp)
