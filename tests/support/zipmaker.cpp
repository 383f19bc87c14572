/*
 * Builds a zip in memory with libarchive. The writer is set up first, then opened with a callback
 * that appends to a byte array, then given a header and data for each entry in list order, and
 * closed before the bytes are returned.
 */
#include "tests/support/zipmaker.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace lyravo::test {
namespace {

// The target is the byte array passed to archive_write_open. Returning the full length tells
// libarchive that the whole block was taken.
la_ssize_t appendBytes(archive*, void* target, const void* buffer, size_t length) {
    static_cast<QByteArray*>(target)->append(static_cast<const char*>(buffer),
                                             static_cast<qsizetype>(length));
    return static_cast<la_ssize_t>(length);
}

} // namespace

QByteArray zipOf(const QList<ZipEntry>& entries) {
    QByteArray bytes;
    std::unique_ptr<archive, decltype(&archive_write_free)> zip(archive_write_new(),
                                                                &archive_write_free);
    archive_write_set_format_zip(zip.get());
    // A block size of 0 turns off blocking, so the zip is not padded to a full block at its end.
    archive_write_set_bytes_per_block(zip.get(), 0);
    archive_write_open(zip.get(), &bytes, nullptr, &appendBytes, nullptr);
    for (const ZipEntry& e : entries) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                            &archive_entry_free);
        const QByteArray name = e.name.toUtf8();
        archive_entry_set_pathname(entry.get(), name.constData());
        archive_entry_set_filetype(entry.get(), e.kind == ZipEntry::Folder    ? AE_IFDIR
                                                : e.kind == ZipEntry::Symlink ? AE_IFLNK
                                                                              : AE_IFREG);
        const unsigned defaultPermissions = e.kind == ZipEntry::File ? 0644 : 0755;
        archive_entry_set_perm(entry.get(), e.permissions ? e.permissions : defaultPermissions);
        if (e.kind == ZipEntry::Symlink)
            archive_entry_set_symlink(entry.get(), e.content.constData());
        // Only files carry data; a link's content has already become its target. The size has to
        // be set before the header is written.
        const QByteArray data = e.kind == ZipEntry::File ? e.content : QByteArray();
        archive_entry_set_size(entry.get(), data.size());
        archive_write_header(zip.get(), entry.get());
        archive_write_data(zip.get(), data.constData(), static_cast<size_t>(data.size()));
    }
    // Closing writes the zip's central directory, so it has to happen before the bytes are
    // returned.
    archive_write_close(zip.get());
    return bytes;
}

} // namespace lyravo::test
