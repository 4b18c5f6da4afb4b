// The wire's frame decoder under arbitrary bytes: a stream of frames as a server reads it.
// Decoding may only succeed or raise EWireError; a message that decodes encodes again to bytes
// that decode to the same message (the encoding is canonical, so the bytes must match).
#include "platform/midas/Wire.h"

#include <cstdio>
#include <cstdlib>

using namespace midas;

namespace {

std::string Encode(const TMessage& m) {
    switch (m.Type) {
    case TMessageType::Open:
        return EncodeOpen(m.ServerName, m.ServerGUID, m.Secret);
    case TMessageType::Call: {
        std::vector<ole::Variant> store = m.Args, args;
        for (size_t i = 0; i < store.size(); ++i)
            args.push_back(m.ByRef[i] ? ole::Variant::ByRef(&store[i]) : store[i]);
        return EncodeCall(m.Kind, m.Member, args);
    }
    case TMessageType::Result:
        return EncodeResult(m.Result, m.Outs);
    case TMessageType::Error:
        return EncodeError(m.ErrorClass, m.ErrorMessage, m.Closing);
    case TMessageType::Ping:
        return EncodePing();
    case TMessageType::Pong:
        return EncodePong();
    }
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TWireLimits limits;
    limits.MaxFrame = 1u << 20;
    size_t at = 0;
    while (size - at >= FrameHeaderSize) {
        uint32_t n;
        try {
            n = DecodeFrameHeader(data + at, limits);
        } catch (const EWireError&) {
            return 0; // the server answers and closes
        }
        at += FrameHeaderSize;
        if (size - at < n) return 0; // truncated: the server waits, then closes
        try {
            const TMessage m = DecodeBody(data + at, n, limits);
            if (m.Type == TMessageType::Open && m.Version != ProtocolVersion) {
                at += n;
                continue; // encoded again it would carry this build's version
            }
            const std::string once = Encode(m);
            const TMessage again =
                DecodeBody(once.data() + FrameHeaderSize, once.size() - FrameHeaderSize, limits);
            if (Encode(again) != once) {
                std::fprintf(stderr, "a decoded message does not encode back the same\n");
                std::abort();
            }
        } catch (const EWireError&) {
            // an error answer; the connection goes on
        }
        at += n;
    }
    return 0;
}
