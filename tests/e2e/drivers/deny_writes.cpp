// Makes a key of the current user read-only for everyone, as a locked-down
// machine or another program might: a protected DACL granting KEY_READ only
// (with --allow, full access again).
// The change lasts as long as the Wine session.
//
//   deny_writes [--allow] <key below HKEY_CURRENT_USER | HKCR\key | HKLM\key>
#include <windows.h>
#include <aclapi.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  // --allow gives everyone full access again.
  const bool allow = argc == 3 && std::wstring(argv[1]) == L"--allow";
  if (allow) --argc, ++argv;
  if (argc != 2) {
    std::printf(
        "usage: deny_writes [--allow] <key below HKEY_CURRENT_USER | HKCR\\key | HKLM\\key>\n");
    return 2;
  }
  // A key of another root is named with it: HKCR\... or HKLM\...
  HKEY root = HKEY_CURRENT_USER;
  const wchar_t* path = argv[1];
  if (_wcsnicmp(path, L"HKCR\\", 5) == 0) root = HKEY_CLASSES_ROOT, path += 5;
  if (_wcsnicmp(path, L"HKLM\\", 5) == 0) root = HKEY_LOCAL_MACHINE, path += 5;
  HKEY key = nullptr;
  LONG r = RegOpenKeyExW(root, path, 0, READ_CONTROL | WRITE_DAC, &key);
  if (r != ERROR_SUCCESS) {
    std::printf("RegOpenKeyExW failed %ld\n", r);
    return 1;
  }
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
  EXPLICIT_ACCESSW access{};
  access.grfAccessPermissions = allow ? KEY_ALL_ACCESS : KEY_READ;
  access.grfAccessMode = SET_ACCESS;
  access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  access.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
  PACL acl = nullptr;
  DWORD e = SetEntriesInAclW(1, &access, nullptr, &acl);
  if (e == ERROR_SUCCESS)
    e = SetSecurityInfo(key, SE_REGISTRY_KEY,
                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, acl, nullptr);
  if (acl) LocalFree(acl);
  FreeSid(everyone);
  RegCloseKey(key);
  std::printf(e == ERROR_SUCCESS ? (allow ? "allowed\n" : "denied\n") : "failed %lu\n", e);
  return e == ERROR_SUCCESS ? 0 : 1;
}
