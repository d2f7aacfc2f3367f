# gdi32/: the drawing objects and their handles, device contexts and their
# clip, pens, lines and paths, drawn through the rasterizer (raster/).
layer_sources(gdi32
  bitmap.cpp
  device_context.cpp
  gdi_objects.cpp
  lines.cpp
  memory_dc.cpp
  paths.cpp
  pen.cpp
  shapes.cpp
  text_calls.cpp)
