// Makes a key of the current user read-only for everyone, as a locked-down
// machine or another program might: a protected DACL granting KEY_READ only.
// The change lasts as long as the Wine session.
//
//   deny_writes <key below HKEY_CURRENT_USER>
#include <windows.h>
#include <aclapi.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::printf("usage: deny_writes <key below HKEY_CURRENT_USER>\n");
    return 2;
  }
  HKEY key = nullptr;
  LONG r = RegOpenKeyExW(HKEY_CURRENT_USER, argv[1], 0, READ_CONTROL | WRITE_DAC, &key);
  if (r != ERROR_SUCCESS) {
    std::printf("RegOpenKeyExW failed %ld\n", r);
    return 1;
  }
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
  EXPLICIT_ACCESSW access{};
  access.grfAccessPermissions = KEY_READ;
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
  std::printf(e == ERROR_SUCCESS ? "denied\n" : "failed %lu\n", e);
  return e == ERROR_SUCCESS ? 0 : 1;
}
