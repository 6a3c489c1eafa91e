#pragma once

// The engine clock: seconds since an arbitrary origin.
double rk_device_time();
