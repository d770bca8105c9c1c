#include "dpapi_seal.h"

#include <windows.h>

#include <dpapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

namespace vantrel::win32 {
namespace {

DATA_BLOB blobOf(std::string_view bytes) {
  return {DWORD(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

// The entropy is the owner's SID in its text form, UTF-16 bytes as they are.
DATA_BLOB entropyOf(std::wstring_view ownerSid) {
  return {DWORD(ownerSid.size() * sizeof(wchar_t)), reinterpret_cast<BYTE*>(const_cast<wchar_t*>(ownerSid.data()))};
}

// Takes the system's output buffer: copied out, wiped (it may hold a token) and freed.
std::string takeOutput(DATA_BLOB& output) {
  std::string bytes(reinterpret_cast<const char*>(output.pbData), output.cbData);
  SecureZeroMemory(output.pbData, output.cbData);
  LocalFree(output.pbData);
  return bytes;
}

}  // namespace

std::wstring DpapiSeal::currentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  const std::unique_ptr<void, decltype(&CloseHandle)> tokenHandle(token, &CloseHandle);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<BYTE> buffer(size);
  if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
  std::wstring sid(text);
  LocalFree(text);
  return sid;
}

std::optional<std::string> DpapiSeal::seal(std::string_view plain, std::wstring_view ownerSid) {
  DATA_BLOB input = blobOf(plain);
  DATA_BLOB entropy = entropyOf(ownerSid);
  DATA_BLOB output{};
  if (!CryptProtectData(&input, L"Vantrel", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)) {
    return std::nullopt;
  }
  return takeOutput(output);
}

std::optional<std::string> DpapiSeal::open(std::string_view sealed, std::wstring_view ownerSid) {
  DATA_BLOB input = blobOf(sealed);
  DATA_BLOB entropy = entropyOf(ownerSid);
  DATA_BLOB output{};
  if (!CryptUnprotectData(&input, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)) {
    return std::nullopt;
  }
  return takeOutput(output);
}

}  // namespace vantrel::win32
