#pragma once
// "Notification": only the permission queries are open, and since showing a
// notification is not, the answers say so.
//   isPermissionGranted -> false      requestPermission -> "denied"
#include "host/commands/table_facility.hpp"

namespace tovanel::facilities {

class NotificationFacility final : public commands::TableFacility<NotificationFacility> {
public:
  static Operations operations();
};

} // namespace tovanel::facilities
