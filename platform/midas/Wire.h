// The wire between a socket connection and the application server: length-prefixed MessagePack
// frames carrying late-bound calls and their answers. docs/wire.md describes the format.
#pragma once

#include "platform/ole/ComObj.h"
#include "platform/rtl/SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace midas {

// A frame that breaks the format or a limit; the message says what and where.
RTL_EXCEPTION_CLASS(EWireError, rtl::Exception);

constexpr int ProtocolVersion = 1;
constexpr size_t FrameHeaderSize = 4; // the body's length, big-endian

struct TWireLimits {
    uint32_t MaxFrame = 64u << 20; // body bytes
    int MaxDepth = 64;             // arrays inside arrays, counted from the argument or result
    // Array items in one frame, all arrays together: bounds what a frame can make the receiver
    // allocate (a variant is some 60 bytes, the smallest item on the wire one byte).
    size_t MaxElements = size_t(4) << 20;
};

enum class TMessageType : uint8_t {
    Open = 1,   // client → server: which object to host, the shared secret
    Call = 2,   // client → server: a late-bound call
    Result = 3, // server → client: the result and the by-reference outs
    Error = 4,  // server → client: an exception's class name and message
    Ping = 5,   // client → server: are you there
    Pong = 6,   // server → client
};

// One decoded frame body; the fields that its type uses are filled.
struct TMessage {
    TMessageType Type = TMessageType::Ping;
    // Open
    std::string ServerName;
    std::string ServerGUID;
    std::string Secret;
    int Version = 0;
    // Call
    ole::DispKind Kind = ole::DispKind::Method;
    std::string Member;
    std::vector<ole::Variant> Args;
    std::vector<bool> ByRef; // one flag per argument
    // Result
    ole::Variant Result;
    std::vector<ole::Variant> Outs; // the by-reference arguments' values, in argument order
    // Error
    std::string ErrorClass;
    std::string ErrorMessage;
    bool Closing = false; // the server closes the connection after this error
};

// Whole frames (header and body). Arguments flagged by reference (Variant::ByRef) travel by
// their current value and are marked; a Dispatch, or nesting beyond the limit, raises
// EWireError before anything is sent.
std::string EncodeOpen(std::string_view serverName, std::string_view serverGUID,
                       std::string_view secret);
std::string EncodeCall(ole::DispKind kind, std::string_view member,
                       const std::vector<ole::Variant>& args, const TWireLimits& limits = {});
std::string EncodeResult(const ole::Variant& result, const std::vector<ole::Variant>& outs,
                         const TWireLimits& limits = {});
std::string EncodeError(std::string_view className, std::string_view message, bool closing = false);
std::string EncodePing();
std::string EncodePong();

// The body length a header announces; EWireError when it is zero or above the limit, so that a
// hostile length is refused before anything is allocated for it.
uint32_t DecodeFrameHeader(const unsigned char* header, const TWireLimits& limits = {});

// Decodes one frame body (without its header). Anything malformed, truncated, followed by
// extra bytes, of an unknown kind or deeper than the limit raises EWireError.
TMessage DecodeBody(const void* data, size_t size, const TWireLimits& limits = {});

// A variant alone, as it travels inside a frame (for tests and tools).
std::string EncodeVariant(const ole::Variant& value, const TWireLimits& limits = {});
ole::Variant DecodeVariant(const void* data, size_t size, const TWireLimits& limits = {});

} // namespace midas
