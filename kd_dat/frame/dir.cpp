/*
 * Implements the Dir, a growable array of equally sized elements in a global memory block that is
 * held by handle. Element access goes through slice, which checks the index and the block, and
 * changes of length go through resize, which keeps the block and the count in step. The steps
 * throw on failure, and the exports turn that into 1 or 0. A cleared Dir must get its element size
 * from setSize or a delivery before elements can be inserted.
 */
#include "kd_dat/frame/dir.hpp"

#include <cstring>

#include "kd_dat/frame/trace.hpp"

namespace kd_dat {
namespace {

/// The bytes of `count` elements from `index` on. Fails unless the Dir has them.
std::span<char> slice(Dir const& dir, int index, int count) {
    // An index equal to the count passes when no elements are asked for, which insert needs to
    // append and removeAt needs to drop the last element.
    if (dir.elementSize < 1 || index < 0 || count < 0 || index + count > dir.count) fail(KD_WRONG_PARAMETER);
    std::size_t const size = dir.elementSize;
    return required_bytes(dir.data, std::int64_t{dir.count} * dir.elementSize).subspan(index * size, count * size);
}

// Keeps the rule that a Dir without elements has no block: 0 bytes free it, and the first element
// allocates it. The count changes last, so a failure leaves the old one standing.
void resize(Dir& dir, int count) {
    // Cannot overflow: both factors are at most 32767, and their product of 1073676289 fits an
    // int.
    auto const bytes = static_cast<std::uint32_t>(count * dir.elementSize);
    if (bytes == 0) {
        GlobalFree(dir.data);
        dir.data = 0;
    } else if (dir.data == 0) {
        dir.data = GlobalAlloc(0, bytes);
        if (dir.data == 0) {
            trace_line("Interner Fehler: KdGlobalAllocEx(%u) fehlgeschlagen.", bytes);
            fail(KD_OUT_OF_MEMORY);
        }
    } else if (GlobalReAlloc(dir.data, bytes, 0) == 0) {
        trace_line("Interner Fehler: GlobalRealloc(%u) fehlgeschlagen.", bytes);
        fail(KD_OUT_OF_MEMORY);
    }
    dir.count = static_cast<std::int16_t>(count);
}

// Inserting 2 elements of 4 bytes at index 1 of 3 first measures a tail of 8 bytes, then grows the
// Dir to 5, moves the tail from byte 4 to byte 12 and fills the gap. The tail must be measured
// before resize, because slice goes by the current count.
void insert(Dir& dir, int index, void const* source, int count) {
    std::size_t const tail_size = slice(dir, index, dir.count - index).size();
    if (dir.count + count > kMaxDirCount) fail(KD_WRONG_PARAMETER);
    if (count == 0) return;
    // The source may lie in this Dir, whose memory is about to move.
    auto const* const first = static_cast<char const*>(source);
    std::vector<char> const added(first, first + std::ptrdiff_t{count} * dir.elementSize);
    resize(dir, dir.count + count);
    char* const gap = slice(dir, index, count).data();
    std::memmove(gap + added.size(), gap, tail_size);
    std::ranges::copy(added, gap);
}

/// The Dir exports give 1 when their steps succeed and 0 when they fail.
std::int16_t succeeds(Required arguments, ExportBody steps) { return guarded(arguments, steps) == KD_OK ? 1 : 0; }

}  // namespace

void deliver_bytes(Dir& dir, std::size_t element_size, std::span<char const> bytes) {
    std::size_t const count = bytes.size() / element_size;
    // Checked before the cast to 16 bits, which would otherwise hand setSize a different count.
    if (count > kMaxDirCount) fail(KD_WRONG_PARAMETER);
    if (setSize(&dir, static_cast<std::int16_t>(element_size), static_cast<std::int16_t>(count)) == 0) {
        fail(KD_WRONG_PARAMETER);
    }
    std::ranges::copy(bytes, bytes_of(dir.data).begin());
}

KdStatus free_plain_dir(Dir* dir) {
    return guarded({dir}, [&] { removeAll(dir); });
}

// The result stops at 32767, so 40000 rows are reported as 32767.
int traced_delivery(int capacity, std::int64_t delivered) {
    trace_line("Anzahl angefordert : %d, geliefert : %d", capacity, as_count(delivered));
    return as_count(delivered);
}

void trace_copied(std::size_t copied, std::size_t available) {
    trace_line("%d Eintr\344ge von insgesamt %d Eintr\344gen kopiert", static_cast<int>(copied),
               static_cast<int>(available));
}

}  // namespace kd_dat

using namespace kd_dat;

// Forgets the handle without freeing its block, so a Dir that holds elements needs removeAll
// instead.
void initDir(Dir* dir) {
    if (dir != nullptr) *dir = {};
}

int16_t setSize(Dir* dir, int16_t element_size, int16_t count) {
    return succeeds({dir}, [&] {
        if (dir->data != 0 || dir->count != 0 || element_size < 1 || count < 0) fail(KD_WRONG_PARAMETER);
        dir->elementSize = element_size;
        resize(*dir, count);
    });
}

int16_t getSize(Dir const* dir) { return dir != nullptr ? dir->count : int16_t{0}; }

int16_t getSizeOfElement(Dir const* dir) { return dir != nullptr ? dir->elementSize : int16_t{0}; }

// The destination must have room for elementSize bytes; nothing here can check that.
int16_t getAt(Dir const* dir, int16_t index, void* destination) {
    return succeeds({dir, destination},
                    [&] { std::memmove(destination, slice(*dir, index, 1).data(), dir->elementSize); });
}

int16_t setAt(Dir* dir, int16_t index, void const* source) {
    return succeeds({dir, source}, [&] { std::memmove(slice(*dir, index, 1).data(), source, dir->elementSize); });
}

int16_t addAtEnd(Dir* dir, void const* source) { return insertAt(dir, getSize(dir), source); }

int16_t insertAt(Dir* dir, int16_t index, void const* source) {
    return succeeds({dir, source}, [&] { insert(*dir, index, source, 1); });
}

int16_t insertDirAt(Dir* dir, int16_t index, Dir const* source) {
    return succeeds({dir, source}, [&] {
        // Equal sizes of 0 get past this test but fail in slice.
        if (source->elementSize != dir->elementSize) fail(KD_WRONG_PARAMETER);
        insert(*dir, index, slice(*source, 0, source->count).data(), source->count);
    });
}

int16_t removeAt(Dir* dir, int16_t index) {
    return succeeds({dir}, [&] {
        std::span<char> const removed = slice(*dir, index, 1);
        // Closes the gap from the front, which suits the overlap because the target lies before
        // the source. Removing index 1 of 5 moves elements 2 to 4 down by one.
        std::ranges::copy(slice(*dir, index + 1, dir->count - index - 1), removed.data());
        resize(*dir, dir->count - 1);
    });
}

// Also clears the element size and the filter, so setSize must come before the next insert.
void removeAll(Dir* dir) {
    if (getSize(dir) > 0) GlobalFree(dir->data);
    initDir(dir);
}

int16_t extractDir(Dir* target, Dir const* source, int16_t index, int16_t count) {
    return succeeds({target, source}, [&] {
        // The target must not even have an element size. This also rules out extracting a Dir into
        // itself.
        if (isDirFilled(*target) || index >= source->count) fail(KD_WRONG_PARAMETER);
        deliver_bytes(*target, source->elementSize, slice(*source, index, count));
    });
}

// Each successful call adds a lock that one releaseBuffer takes back.
void* getBuffer(Dir* dir) { return dir != nullptr ? GlobalLock(dir->data) : nullptr; }

void releaseBuffer(Dir* dir) {
    if (dir != nullptr) GlobalUnlock(dir->data);
}
