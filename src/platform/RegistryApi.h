#pragma once
// Handle-based access to the registry stand-in, shaped like the platform registry functions that
// CRegistry was written for: create-or-open a key, query and set a value, close. Every function
// answers a status code instead of throwing.

#include <cstdint>
#include <string>

#include "platform/RegistryStore.h"

namespace platform::registry {

/// A key handle: one of the Root values, or a handle handed out by regCreateKeyEx.
using HKEY = uint32_t;

inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_ACCESS_DENIED = 5;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_INVALID_PARAMETER = 87;
inline constexpr long ERROR_MORE_DATA = 234;
inline constexpr long ERROR_REGISTRY_IO_FAILED = 1016;

inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;

/// Opens subKey below `parent` (a root or an open handle), creating it and every missing key on
/// its path. The handle's rights are `access`; it lives until regCloseKey. The store is the
/// standard one (velmoraHome()/registry) as it is when the key is opened.
long regCreateKeyEx(HKEY parent, const std::string& subKey, uint32_t access, HKEY* result) noexcept;

/// Reads the value `name` ("" the default value). `data` may be null to learn the size. When
/// `*size` is too small the answer is ERROR_MORE_DATA with the needed size in `*size`; otherwise
/// `*size` becomes the number of bytes copied. `type` may be null.
long regQueryValueEx(HKEY key, const std::string& name, uint32_t* type, void* data, uint32_t* size) noexcept;

/// Stores `size` bytes of `data` under `name` with `type`; needs KEY_SET_VALUE on the handle.
long regSetValueEx(HKEY key, const std::string& name, uint32_t type, const void* data, uint32_t size) noexcept;

/// Releases a handle; ERROR_INVALID_HANDLE for one that is not open. Roots need no closing.
long regCloseKey(HKEY key) noexcept;

/// The description of the store's failure behind the last ERROR_ACCESS_DENIED or
/// ERROR_REGISTRY_IO_FAILED that regCreateKeyEx, regQueryValueEx or regSetValueEx answered on this
/// thread ("Disk full: ...", "Permission denied: ... (Read-only file system)"), which the status
/// code alone does not tell; "" when the last of those calls answered anything else.
std::string lastStoreFailure();

/// Number of handles currently open (for checks that nothing leaks).
std::size_t openKeyCount() noexcept;

}  // namespace platform::registry
