#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::win32 {

// Seals bytes with the Windows data protection API for one user account, so that only a process of that account
// on this computer can open them again. Besides DPAPI's own binding to the account's logon secret, each seal
// names its owner's security identifier (SID) as the blob's entropy: a blob that was copied from another
// account's files then fails to open even where DPAPI binds less tightly (Wine keeps one key for every user).
class DpapiSeal {
 public:
  // The SID of the account this process runs as, as text ("S-1-5-21-..."); empty when it cannot be read.
  static std::wstring currentUserSid();

  // Nothing when the system refuses to seal.
  static std::optional<std::string> seal(std::string_view plain, std::wstring_view ownerSid);
  // Nothing when the blob was sealed for another owner or another computer, or is damaged.
  static std::optional<std::string> open(std::string_view sealed, std::wstring_view ownerSid);
};

}  // namespace vantrel::win32
