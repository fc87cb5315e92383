// Prints what a security descriptor in SDDL grants, as Windows reads it: its
// owner, whether its access list is protected from what the parent passes
// on, and one line per entry (allow or deny, the account's SID, the access
// mask, the inheritance flags). Usage: security_descriptor SDDL. Fails when
// Windows cannot read the text (where an installer would stop with 1943).
#include <windows.h>

#include <sddl.h>

#include <cstdio>
#include <string>

#include "host/common/windows/handle_owners.hpp"

namespace {

std::string sid_text(PSID sid) {
  tovanel::LocalMemory<char> text;
  if (sid == nullptr || !::ConvertSidToStringSidA(sid, text.put())) {
    return "(none)";
  }
  return text.get();
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: security_descriptor SDDL\n");
    return 2;
  }
  tovanel::LocalMemory<void> owned;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(argv[1], SDDL_REVISION_1, owned.put(),
                                                              nullptr)) {
    std::fprintf(stderr, "security_descriptor: not a security descriptor (error %lu)\n",
                 ::GetLastError());
    return 1;
  }
  const PSECURITY_DESCRIPTOR descriptor = owned.get();
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  ::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
  std::printf("owner %s\n", sid_text(owner).c_str());

  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ::GetSecurityDescriptorControl(descriptor, &control, &revision);
  std::printf("dacl %s\n", (control & SE_DACL_PROTECTED) != 0 ? "protected" : "inherits");

  BOOL present = FALSE;
  PACL dacl = nullptr;
  ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  for (DWORD i = 0; present && dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(dacl, i, &ace)) {
      continue;
    }
    const auto* header = static_cast<ACE_HEADER*>(ace);
    // Allowed and denied entries share one layout.
    const auto* entry = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    const char* kind = header->AceType == ACCESS_ALLOWED_ACE_TYPE  ? "allow"
                       : header->AceType == ACCESS_DENIED_ACE_TYPE ? "deny"
                                                                   : "other";
    std::printf("%s %s 0x%08lx%s%s%s\n", kind,
                sid_text(const_cast<DWORD*>(&entry->SidStart)).c_str(), entry->Mask,
                (header->AceFlags & OBJECT_INHERIT_ACE) != 0 ? " objects" : "",
                (header->AceFlags & CONTAINER_INHERIT_ACE) != 0 ? " folders" : "",
                (header->AceFlags & INHERIT_ONLY_ACE) != 0 ? " inherit-only" : "");
  }
  return 0;
}
