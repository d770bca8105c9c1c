#pragma once

namespace vantrel {

class AuthProvider;
class Clock;
class ConnectivityService;
class LoginStart;
class OfflineRecorder;
class PermissionProvider;
class ProxySignIn;
class RecordingLimits;
class AssignedProjects;
class SamplingOutbox;
class SessionSampler;
class SleepPause;
class StorageService;
class SyncManager;
class Timers;
class TrackerProvider;
class TrayService;
class UnendedSession;
class UserLocalStorage;
class UserProvider;

// What every screen may reach: the state holders it observes, the time services and the main window.
struct AppContext {
  Clock& clock;
  Timers& timers;
  StorageService& storage;
  UserLocalStorage& userLocalStorage;
  ConnectivityService& connectivity;
  PermissionProvider& permissions;
  TrackerProvider& tracker;
  AssignedProjects& projects;
  SessionSampler& sampler;
  SamplingOutbox& outbox;
  OfflineRecorder& recorder;
  UnendedSession& unended;
  AuthProvider& auth;
  UserProvider& user;
  SyncManager& sync;
  // The main window's shapes, for the screens that give it another one.
  TrayService& tray;
  // What this desktop does not let the app record.
  RecordingLimits& recordingLimits;
  // The proxy's question for a login, while one is open.
  ProxySignIn& proxySignIn;
  // Whether the desktop starts the app at sign-in.
  LoginStart& loginStart;
  // How long the machine slept, while the session stays paused for it.
  SleepPause& sleepPause;
};

}  // namespace vantrel
