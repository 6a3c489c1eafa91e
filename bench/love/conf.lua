-- The peer of bench/layer_bench.lua as a LOVE 11 game: the same window, no
-- vsync, no sound.
function love.conf(t)
  t.window.title = "layer bench peer"
  t.window.width = 1024
  t.window.height = 768
  t.window.vsync = 0
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
end
