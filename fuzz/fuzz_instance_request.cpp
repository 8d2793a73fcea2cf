// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the requests a running copy receives on its socket from any process of
// the user: InstanceChannel::ReadRequest on any bytes. A request it takes must span the bytes
// its header declares, write back as those bytes and read back as itself; no shorter piece of
// it may count as broken, since requests may arrive in pieces. The copy-data path never holds
// a zero byte.
#include "FuzzSupport.h"
#include "InstanceChannel.h"

using namespace InstanceChannel;
using Fuzz::Check;

namespace {

constexpr qsizetype HeaderSize = 20;

bool SameRequest(const TRequest& A, const TRequest& B)
{
    return A.Message == B.Message && A.Parameter == B.Parameter && A.Block.dwData == B.Block.dwData
        && A.Block.cbData == B.Block.cbData && A.Block.lpData == B.Block.lpData;
}

TRequestState StateOf(const QByteArray& Bytes)
{
    TRequest Request;
    qsizetype Consumed = 0;
    return ReadRequest(Bytes, Request, Consumed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Bytes = Fuzz::Bytes(Data, Size);
    TRequest Request;
    qsizetype Consumed = -1;
    const TRequestState State = ReadRequest(Bytes, Request, Consumed);
    if (State != TRequestState::Complete) {
        Check(Consumed == -1, "a request that is not whole consumed bytes");
        Check(State == TRequestState::Incomplete || Size >= HeaderSize, "a request broken before its header is whole");
        return 0;
    }
    Check(Consumed >= HeaderSize && Consumed <= Bytes.size(), "a request spans more bytes than there are");
    Check(Request.Block.cbData == std::uint32_t(Request.Block.lpData.size()), "the block's length is not its data's");
    Check(Request.Block.lpData.size() <= qsizetype(MaxDataLength), "a block longer than allowed");
    Check(!CopyDataPath(Request.Block).contains('\0'), "a path with a zero byte");

    // The fields a copy uses must be what the sender wrote.
    const QByteArray Written = RequestBytes(Request);
    if (Request.Message == WM_COPYDATA) {
        Check(Written.left(16) == Bytes.left(16)
                && Written.mid(HeaderSize) == Bytes.mid(HeaderSize, Consumed - HeaderSize),
            "the request does not write back as it came");
    } else {
        Check(Written.left(8) == Bytes.left(8), "the request's message does not write back as it came");
    }
    TRequest Again;
    qsizetype AgainConsumed = 0;
    Check(ReadRequest(Written, Again, AgainConsumed) == TRequestState::Complete && SameRequest(Again, Request)
            && AgainConsumed == Written.size(),
        "a request written back does not read back");

    // In pieces: the piece before the last byte, and every piece of the header.
    Check(StateOf(Bytes.left(Consumed - 1)) == TRequestState::Incomplete, "a request cut short counts as broken");
    for (qsizetype Length = 0; Length < HeaderSize; ++Length)
        Check(StateOf(Bytes.left(Length)) == TRequestState::Incomplete, "a header cut short counts as broken");
    return 0;
}
