#include "manager/core/library_key_service.h"

#include "keyclient/keyclient.h"
#include "platform/codepage.h"

namespace manager {

static_assert(kReplyBufferBytes >= keyclient::kMaxReplyData);
static_assert(kCredentialBytes == keyclient::kCredentialFieldSize);

std::uint32_t LibraryKeyService::Find(const std::string& vendor_id) {
    // The key service reads the VendorID in code page 936.
    const std::string wire = platform::Utf8ToCp936(vendor_id).value_or(vendor_id);
    std::uint32_t unused = 0;
    return keyclient::FindKeyService(wire.c_str(), &unused);
}

std::uint32_t LibraryKeyService::Open(std::uint32_t* handle, std::uint32_t open_mode) {
    return keyclient::OpenKeyService(handle, open_mode);
}

keyclient::ServiceTarget LibraryKeyService::Target() {
    return keyclient::RequestTarget();
}

std::uint32_t LibraryKeyService::QueryModule(std::uint32_t handle, std::uint8_t module,
                                             std::uint8_t* out, std::uint32_t* out_len,
                                             std::stop_token stop) {
    return keyclient::QueryModule(handle, module, out, out_len, std::move(stop));
}

std::uint32_t LibraryKeyService::QueryConnection(std::uint32_t handle, std::uint8_t module,
                                                 std::uint8_t* out, std::uint32_t* out_len,
                                                 std::uint32_t slot, std::stop_token stop) {
    return keyclient::QueryConnection(handle, module, out, out_len, slot, std::move(stop));
}

std::uint32_t LibraryKeyService::QueryConnectionProcess(std::uint32_t handle, std::uint8_t module,
                                                        std::uint8_t* out, std::uint32_t* out_len,
                                                        std::uint32_t slot, std::uint32_t index,
                                                        std::stop_token stop) {
    return keyclient::QueryConnectionProcess(handle, module, out, out_len, slot, index,
                                             std::move(stop));
}

std::uint32_t LibraryKeyService::DeleteConnection(std::uint32_t handle,
                                                  const DisconnectTarget& target,
                                                  const AdminCredentials& credentials) {
    // The fields may fill all 100 bytes without a terminator; the library
    // reads at most that many.
    return keyclient::DeleteConnection(handle, target.module, target.adapter_address.data(),
                                       target.process_id, credentials.user_name.data(),
                                       credentials.password.data());
}

}  // namespace manager
