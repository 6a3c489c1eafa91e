#pragma once

#include <cstdint>
#include <string>

#include "script/KAMOLuaClass.h"
#include "sim/KAMOSensor.h"
#include "util/RKLeanArray.h"

// One input device with a table of sensor slots. Each sensor is also a field
// of the device's userdata, named by the sensor's name. Only the engine
// creates devices.
class KAMOInputDevice : public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOInputDevice)

 public:
  KAMOInputDevice() = default;
  ~KAMOInputDevice() override;

  void RegisterClassTable(KAMOLuaState& state) override;

  // Empties the table (releasing its sensors) and makes count empty slots.
  void ReserveSensors(uint8_t count);
  // Creates a sensor of the type in the slot; out-of-range slots or types do nothing.
  void SetSensor(uint8_t sensor, const char* name, uint32_t type);
  KAMOSensor* GetSensor(uint8_t sensor) const;
  void ResetSensors();

  const std::string& GetName() const { return name_; }
  void SetName(const char* name) { name_ = name ? name : ""; }
  bool IsActive() const { return active_; }

 private:
  static KAMOSensor* CreateSensor(uint32_t type);
  void ReleaseSensors();
  static int _getExtendedName(lua_State* L);

  std::string name_;
  std::string extendedName_;
  bool active_ = true;
  RKLeanArray<KAMOSensor*> sensors_;
};
