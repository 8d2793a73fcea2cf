// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the requests a running copy receives on its socket from any process of
// the user: InstanceChannel::readRequest on any bytes. A request it takes must span the bytes
// its header declares, write back as those bytes and read back as itself; no shorter piece of
// it may count as broken, since requests may arrive in pieces. The copy-data path never holds
// a zero byte.
#include "FuzzSupport.h"
#include "InstanceChannel.h"

using namespace InstanceChannel;
using Fuzz::check;

namespace {

constexpr qsizetype HeaderSize = 20;

bool sameRequest(const Request& a, const Request& b)
{
    return a.message == b.message && a.parameter == b.parameter && a.block.dwData == b.block.dwData
        && a.block.cbData == b.block.cbData && a.block.lpData == b.block.lpData;
}

RequestState stateOf(const QByteArray& bytes)
{
    Request request;
    qsizetype consumed = 0;
    return readRequest(bytes, request, consumed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    Request request;
    qsizetype consumed = -1;
    const RequestState state = readRequest(bytes, request, consumed);
    if (state != RequestState::Complete) {
        check(consumed == -1, "a request that is not whole consumed bytes");
        check(state == RequestState::Incomplete || size >= HeaderSize, "a request broken before its header is whole");
        return 0;
    }
    check(consumed >= HeaderSize && consumed <= bytes.size(), "a request spans more bytes than there are");
    check(request.block.cbData == std::uint32_t(request.block.lpData.size()), "the block's length is not its data's");
    check(request.block.lpData.size() <= qsizetype(MaxDataLength), "a block longer than allowed");
    check(!copyDataPath(request.block).contains('\0'), "a path with a zero byte");

    // The fields a copy uses must be what the sender wrote.
    const QByteArray written = requestBytes(request);
    if (request.message == WmCopydata) {
        check(written.left(16) == bytes.left(16)
                && written.mid(HeaderSize) == bytes.mid(HeaderSize, consumed - HeaderSize),
            "the request does not write back as it came");
    } else {
        check(written.left(8) == bytes.left(8), "the request's message does not write back as it came");
    }
    Request again;
    qsizetype againConsumed = 0;
    check(readRequest(written, again, againConsumed) == RequestState::Complete && sameRequest(again, request)
            && againConsumed == written.size(),
        "a request written back does not read back");

    // In pieces: the piece before the last byte, and every piece of the header.
    check(stateOf(bytes.left(consumed - 1)) == RequestState::Incomplete, "a request cut short counts as broken");
    for (qsizetype length = 0; length < HeaderSize; ++length)
        check(stateOf(bytes.left(length)) == RequestState::Incomplete, "a header cut short counts as broken");
    return 0;
}
