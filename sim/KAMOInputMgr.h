#pragma once

#include <cstdint>

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaClass.h"
#include "sim/KAMOInputDevice.h"
#include "sim/KAMOInputQueue.h"
#include "util/RKLeanArray.h"

// The input devices and the one queue of input records. The host queues
// records between engine updates (device, sensor, sensor type, payload); at
// the start of every fixed step the manager resets every sensor and replays
// the queue into the sensors. Devices are fields of the KAMOInputMgr class
// table, named by the device's name.
class KAMOInputMgr : public KAMOGlobalClass<KAMOInputMgr, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMOInputMgr)

 public:
  ~KAMOInputMgr() override;

  // Empties the table (releasing its devices) and makes count empty slots.
  void ReserveDevices(uint8_t count);
  void SetDevice(uint8_t device, const char* name);
  KAMOInputDevice* GetDevice(uint8_t device) const;
  void ReserveSensors(uint8_t device, uint8_t count);
  void SetSensor(uint8_t device, uint8_t sensor, const char* name, uint32_t type);
  void SetConfigurationName(const char* name);

  // Queue a record when the device is there and active and the sensor has
  // the record's type; anything else is dropped without a trace.
  void EnqueueButtonEvent(uint8_t device, uint8_t sensor, bool down);
  void EnqueueKeyboardEvent(uint8_t device, uint8_t sensor, uint32_t keyCode, bool down);
  void EnqueuePointerEvent(uint8_t device, uint8_t sensor, int32_t x, int32_t y);
  // The sensors no host device writes yet.
  void EnqueueCompassEvent(uint8_t device, uint8_t sensor, float heading);
  void EnqueueJoystickEvent(uint8_t device, uint8_t sensor, float x, float y);
  void EnqueueMotionEvent(uint8_t device, uint8_t sensor, float x, float y, float z);
  void EnqueueLocationEvent(uint8_t device, uint8_t sensor, const double wide[3], const float narrow[3]);
  void EnqueueTouchEvent(uint8_t device, uint8_t sensor, uint32_t event, uint32_t touchId, float x, float y,
                         float time);
  void EnqueueWheelEvent(uint8_t device, uint8_t sensor, float delta);

  // The replay: resets every sensor, then hands each queued record to its sensor.
  void Update();

 private:
  // Writes the record header and returns true when the record may be queued.
  bool BeginRecord(uint8_t device, uint8_t sensor, uint32_t type);
  void ReleaseDevices();

  KAMOInputQueue queue_;
  RKLeanArray<KAMOInputDevice*> devices_;
};
