#pragma once

#include "desktop/login_start.h"

#include <QString>

namespace vantrel {

// The app's entry in the user's autostart folder, which the desktop reads at sign-in (the XDG Autostart rules):
// com.vantrel.Desktop.desktop, starting this program with LoginStart::kFlag.
//
// Only a regular file of that name that starts this very program counts as on. Whatever else may be there is read
// as off and left alone when turning off: a link (never followed), a folder, an entry that starts another program
// (a copy installed elsewhere), one the desktop's own settings switched off. Turning on replaces a file of that name;
// a link or a folder in the way is not replaced, and the user is told to move it.
class XdgAutostartEntry final : public LoginStart {
 public:
  static constexpr char kFileName[] = "com.vantrel.Desktop.desktop";

  // `program`: the absolute path the desktop is to start.
  XdgAutostartEntry(QString folder, QString program);

  // The user's autostart folder: "autostart" in XDG_CONFIG_HOME, else in ~/.config.
  static QString userFolder();

  QString filePath() const;

  bool isOn() const override;
  QCoro::Task<> setOn(bool on) override;

 private:
  QString m_folder;
  QString m_program;
};

}  // namespace vantrel
