#pragma once

// Trigonometry on 32-bit floats, with the engine's own (narrow) range handling.
float rk_sin(float x);
float rk_cos(float x);
float rk_sqrt(float x);
float rk_cot(float x);
