// The settings on Windows: the registry itself. Every access opens the key with RegCreateKeyEx
// (creating it and every key above it), does its one call and closes the key.
#include "platform/registry.h"

#include <windows.h>

#include <vector>

// The registry header names its old functions with these (RegQueryValueW, ...): ours are meant.
#undef RegQueryValue
#undef RegSetValue
#undef RegDeleteValue

#include "platform/wide_text.h"

namespace plv {

namespace {

class TOpenKey {
 public:
  // Opens root\key_path with full access; a leading "\" (the path starts at the root) and empty
  // components are dropped, as the registry refuses them.
  TOpenKey(RegRoot root, std::string_view key_path) {
    const HKEY root_key = root == RegRoot::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const std::wstring path = Widen(NormalizeKeyPath(key_path));
    if (RegCreateKeyExW(root_key, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key_,
                        nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
    }
  }
  ~TOpenKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  TOpenKey(const TOpenKey&) = delete;
  TOpenKey& operator=(const TOpenKey&) = delete;

  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The stored bytes of a value as the store's RegValue holds them: texts in UTF-8 (the zeros
// included), everything else as it is.
std::string ValueData(DWORD type, const std::vector<BYTE>& bytes) {
  if (!IsTextType(type)) return std::string(bytes.begin(), bytes.end());
  std::wstring wide(bytes.size() / 2, L'\0');
  for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<wchar_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return Narrow(wide);
}

std::vector<BYTE> StoredBytes(const RegValue& value) {
  if (!IsTextType(value.type)) return std::vector<BYTE>(value.data.begin(), value.data.end());
  const std::wstring wide = Widen(value.data);
  std::vector<BYTE> bytes(wide.size() * 2);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    bytes[2 * i] = static_cast<BYTE>(wide[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<BYTE>(wide[i] >> 8);
  }
  return bytes;
}

}  // namespace

StoreResult RegQueryValue(RegRoot root, std::string_view key_path, std::string_view name, std::optional<RegValue>* value) {
  value->reset();
  const TOpenKey key(root, key_path);
  if (key.Get() == nullptr) return StoreResult::kKeyUnavailable;
  const std::wstring wide_name = Widen(name);
  DWORD type = 0;
  std::vector<BYTE> bytes;
  LSTATUS status = ERROR_MORE_DATA;
  // The value may grow between the two calls, when another program writes it.
  while (status == ERROR_MORE_DATA) {
    DWORD size = 0;
    status = RegQueryValueExW(key.Get(), wide_name.c_str(), nullptr, &type, nullptr, &size);
    if (status != ERROR_SUCCESS) break;
    bytes.assign(size, 0);
    status = RegQueryValueExW(key.Get(), wide_name.c_str(), nullptr, &type, bytes.data(), &size);
    bytes.resize(size);
  }
  if (status == ERROR_SUCCESS) *value = RegValue{std::string(name), type, ValueData(type, bytes)};
  return StoreResult::kDone;
}

StoreResult RegSetValue(RegRoot root, std::string_view key_path, const RegValue& value) {
  return RegSetValues(root, key_path, std::span<const RegValue>(&value, 1), nullptr);
}

StoreResult RegSetValues(RegRoot root, std::string_view key_path, std::span<const RegValue> values,
                         std::size_t* refused) {
  // One opening of the key, then the values one after the other; the first refusal stops.
  const TOpenKey key(root, key_path);
  if (key.Get() == nullptr) return StoreResult::kKeyUnavailable;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::vector<BYTE> bytes = StoredBytes(values[i]);
    if (RegSetValueExW(key.Get(), Widen(values[i].name).c_str(), 0, values[i].type, bytes.data(),
                       static_cast<DWORD>(bytes.size())) != ERROR_SUCCESS) {
      if (refused != nullptr) *refused = i;
      return StoreResult::kWriteRefused;
    }
  }
  if (refused != nullptr) *refused = values.size();
  return StoreResult::kDone;
}

StoreResult RegDeleteValue(RegRoot root, std::string_view key_path, std::string_view name, bool* deleted) {
  *deleted = false;
  const TOpenKey key(root, key_path);
  if (key.Get() == nullptr) return StoreResult::kKeyUnavailable;
  *deleted = RegDeleteValueW(key.Get(), Widen(name).c_str()) == ERROR_SUCCESS;
  return StoreResult::kDone;
}

void SetRegSyncWrites(bool) {}

}  // namespace plv
