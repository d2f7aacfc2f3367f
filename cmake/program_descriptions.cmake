# What each program is called and shows, in English, for what the build
# writes about them: the desktop entries, the manual pages and the Windows
# download's README.txt. The window captions themselves are the programs'
# own (Polish); each is given here in UTF-8 with its meaning.
set(PROGRAMS gridspin meshtilt wavetilt cloverspin)

set(gridspin_TITLE "Turning grid")
set(gridspin_SUMMARY "A flat grid turning in the plane of the screen")
set(gridspin_SHOWS "a flat grid of 50 x 50 cells, 400 pixels across, turning counter-clockwise in the plane of the screen about the centre of the window, by 0.01 radian on every tick of its 100 ms timer")
set(gridspin_CAPTION "Zadanie 3.1 - Obrót siatki 50 x 50")
set(gridspin_CAPTION_MEANS "Exercise 3.1 - Rotation of a 50 x 50 grid")

set(meshtilt_TITLE "Tilting grid")
set(meshtilt_SUMMARY "A 3D grid tilting about the horizontal axis")
set(meshtilt_SHOWS "a grid of 15 x 15 cells lying in 3D space, turned by 45 degrees about its own normal so that it shows as a diamond, tilting about the horizontal screen axis by 0.05 radian on every tick, in orthographic projection")
set(meshtilt_CAPTION "Zadanie 3.3a - Siatka 3D")
set(meshtilt_CAPTION_MEANS "Exercise 3.3a - 3D grid")

set(wavetilt_TITLE "Tilting wave")
set(wavetilt_SUMMARY "A rippled 3D surface tilting about the horizontal axis")
set(wavetilt_SHOWS "a grid of 51 x 51 cells whose points are lifted by a circular ripple, tilting about the horizontal screen axis by 0.02 radian on every tick, in orthographic projection")
set(wavetilt_CAPTION "Zadanie 3.3b - Fala 3D")
set(wavetilt_CAPTION_MEANS "Exercise 3.3b - 3D wave")

set(cloverspin_TITLE "Turning clover")
set(cloverspin_SUMMARY "A filled Bezier clover turning on every repaint")
set(cloverspin_SHOWS "a green, filled four-leaf clover with a dark green rim, made of four cubic Bezier curves, on a light-blue background, turning counter-clockwise by 2 degrees on every repaint")
set(cloverspin_CAPTION "Zadanie 3.2 - Obrót koniczyny")
set(cloverspin_CAPTION_MEANS "Exercise 3.2 - Rotation of a clover")

# Each summary as it reads inside a sentence ("A flat grid ..." becomes
# "a flat grid ..."), for the manual pages and the version blocks.
foreach(program ${PROGRAMS})
  string(SUBSTRING "${${program}_SUMMARY}" 0 1 first)
  string(SUBSTRING "${${program}_SUMMARY}" 1 -1 rest)
  string(TOLOWER "${first}" first)
  set(${program}_SUMMARY_IN_SENTENCE "${first}${rest}")
endforeach()
