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

// What every screen may reach: the state holders it observes and the time services.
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
};

}  // namespace vantrel
