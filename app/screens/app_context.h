#pragma once

namespace vantrel {

class AuthProvider;
class Clock;
class PermissionProvider;
class StorageService;
class SyncManager;
class Timers;
class TrackerProvider;
class UserProvider;

// What every screen may reach: the state holders it observes and the time services.
struct AppContext {
  Clock& clock;
  Timers& timers;
  StorageService& storage;
  PermissionProvider& permissions;
  TrackerProvider& tracker;
  AuthProvider& auth;
  UserProvider& user;
  SyncManager& sync;
};

}  // namespace vantrel
