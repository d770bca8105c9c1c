#pragma once

namespace vantrel {

class AuthProvider;
class Clock;
class ConnectivityService;
class PermissionProvider;
class StorageService;
class SyncManager;
class Timers;
class TrackerProvider;
class UserLocalStorage;
class UserProvider;
class WindowControl;

// What every screen may reach: the state holders it observes, the time services and the main window.
struct AppContext {
  Clock& clock;
  Timers& timers;
  StorageService& storage;
  UserLocalStorage& userLocalStorage;
  ConnectivityService& connectivity;
  PermissionProvider& permissions;
  TrackerProvider& tracker;
  AuthProvider& auth;
  UserProvider& user;
  SyncManager& sync;
  // The main window, for the screens that give it another shape.
  WindowControl& window;
};

}  // namespace vantrel
