/*
 * Moves blob contents between a byte array and the server in segments. read opens the blob by its
 * id and appends segments until the end of the stream; write creates a blob and puts the bytes in
 * slices of SegmentSize. In both, a BlobHandle owns the open handle and closes it on every exit,
 * and for a write abandoned by an exception it cancels the blob instead.
 */
#include "db/firebird/FirebirdBlob.h"

#include "db/firebird/FirebirdStatus.h"

#include <algorithm>

namespace {

// A segment is at most 65535 bytes; this size keeps the calls few.
constexpr unsigned short SegmentSize = 32768;

// Closes an open blob handle when it goes out of scope without close().
class BlobHandle
{
public:
    BlobHandle(const FirebirdApi &api, bool cancelOnAbandon) : m_api(api), m_cancel(cancelOnAbandon) {}
    // Acts only while the handle is still set, as when an exception left the scope before close();
    // its status is discarded, since a destructor cannot throw.
    ~BlobHandle()
    {
        if (!m_handle)
            return;
        FirebirdStatus status(m_api);
        if (m_cancel)
            m_api.cancelBlob(status.vector(), &m_handle);
        else
            m_api.closeBlob(status.vector(), &m_handle);
    }
    BlobHandle(const BlobHandle &) = delete;
    BlobHandle &operator=(const BlobHandle &) = delete;

    isc_blob_handle *get() { return &m_handle; }
    void close()
    {
        FirebirdStatus status(m_api);
        m_api.closeBlob(status.vector(), &m_handle);
        status.throwIfFailed();
    }

private:
    const FirebirdApi &m_api;
    bool m_cancel;
    isc_blob_handle m_handle = 0;
};

qsizetype totalLength(const FirebirdApi &api, isc_blob_handle *blob)
{
    const char items[] = {isc_info_blob_total_length};
    char buffer[32] = {};
    FirebirdStatus status(api);
    api.blobInfo(status.vector(), blob, sizeof items, items, sizeof buffer, buffer);
    if (status.failed() || buffer[0] != isc_info_blob_total_length)
        return 0; // only a hint for the buffer size
    // The reply is the item byte, then a two-byte little-endian length, then that many value
    // bytes, also little-endian: with length 2 and bytes 0x00 0x01 the loop gives 256. At most 8
    // bytes are read, and the result is capped at 1 GiB because it only sizes the reservation.
    const int length = (unsigned char)buffer[1] | ((unsigned char)buffer[2] << 8);
    qint64 total = 0;
    for (int i = length - 1; i >= 0 && i < 8; --i)
        total = (total << 8) | (unsigned char)buffer[3 + i];
    return qsizetype(std::clamp<qint64>(total, 0, 1LL << 30));
}

} // namespace

namespace FirebirdBlob {

QByteArray read(const FirebirdApi &api, isc_db_handle *database, isc_tr_handle *transaction, ISC_QUAD id)
{
    BlobHandle blob(api, false);
    FirebirdStatus status(api);
    api.openBlob(status.vector(), database, transaction, blob.get(), &id, 0, nullptr);
    status.throwIfFailed();

    QByteArray contents;
    contents.reserve(totalLength(api, blob.get()));
    char segment[SegmentSize];
    for (;;) {
        unsigned short length = 0;
        FirebirdStatus segmentStatus(api);
        api.getSegment(segmentStatus.vector(), blob.get(), &length, SegmentSize, segment);
        // isc_segment: the segment did not fit and continues in the next call.
        if (segmentStatus.errorCode() == isc_segstr_eof)
            break;
        if (segmentStatus.failed() && segmentStatus.errorCode() != isc_segment)
            throw segmentStatus.error();
        // With isc_segment the buffer held only part of a segment; that part is still appended,
        // and the next call continues it.
        contents.append(segment, length);
    }
    blob.close();
    return contents;
}

ISC_QUAD write(const FirebirdApi &api, isc_db_handle *database, isc_tr_handle *transaction, QByteArrayView bytes)
{
    BlobHandle blob(api, true);
    ISC_QUAD id{};
    FirebirdStatus status(api);
    api.createBlob(status.vector(), database, transaction, blob.get(), &id, 0, nullptr);
    status.throwIfFailed();

    for (qsizetype offset = 0; offset < bytes.size(); offset += SegmentSize) {
        // For example, 70000 bytes go out as segments of 32768, 32768 and 4464.
        const auto length = static_cast<unsigned short>(std::min<qsizetype>(SegmentSize, bytes.size() - offset));
        FirebirdStatus segmentStatus(api);
        api.putSegment(segmentStatus.vector(), blob.get(), length, bytes.data() + offset);
        segmentStatus.throwIfFailed();
    }
    blob.close();
    return id;
}

} // namespace FirebirdBlob
