// The data folder on Windows: %LOCALAPPDATA%\\kt508wx, from the known-folder API (the
// environment may lack the variable, and the folder may have been moved).
#include <windows.h>
#include <shlobj.h>

#include <memory>

#include "context/kv_store.h"

namespace kt::context {

std::filesystem::path KvStore::defaultDataDir() {
  PWSTR folder = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder);
  std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owned(folder, &CoTaskMemFree);
  if (FAILED(result) || !folder) {
    throw KvStoreError("cannot find the local application data folder for the settings store");
  }
  return std::filesystem::path(folder) / L"kt508wx";
}

}  // namespace kt::context
