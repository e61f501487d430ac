// Session result codes, as delivered into a request's or a transfer's 16-bit
// result field. 0 and 2 are the historic codes every owner knows; the others
// say why a session ended without delivering data, so that a store that never
// reached the server is not taken for a delivered one. Every owner that tests
// for khbReadSessionAllOK keeps working: anything else is "no data".
#pragma once

#include <cstdint>

namespace kestrel {

// The session ended normally; for a fetch the received count tells how much
// arrived (0 for an empty reply).
inline constexpr std::uint16_t khbReadSessionAllOK = 0;
// The transfer's own time limit ran out; the queue was abandoned.
inline constexpr std::uint16_t khbReadSessionTimeOut = 2;
// The stream connection could not be opened (no resolved server, connect
// refused or not answered in time). Nothing was sent.
inline constexpr std::uint16_t khbReadSessionConnectFailed = 3;
// The server answered with a status other than 0 or 0xFFFFFFFF; received
// count 0.
inline constexpr std::uint16_t khbReadSessionRefused = 4;
// The reply did not fit the room the owner offered; received count 0.
inline constexpr std::uint16_t khbReadSessionTooLarge = 5;
// The connection failed hard while the request was sent or the reply read
// (reset by the peer, for example); for a fetch, received count 0.
inline constexpr std::uint16_t khbReadSessionLinkBroken = 6;
// The request ring was full; the request was never queued.
inline constexpr std::uint16_t khbReadSessionQueueFull = 7;
// The queue was abandoned (Session_Delete_All, after another owner's
// time-out) while the request waited or ran; for a fetch, received count 0.
// Its completion flag is set, so an owner without a time limit still ends.
inline constexpr std::uint16_t khbReadSessionAbandoned = 8;

} // namespace kestrel
