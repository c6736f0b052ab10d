// memory_blocks.h — numbered memory blocks: small blocks carved from one pool, big blocks
// allocated singly, held by number and offset so that no holder keeps a raw pointer.
//
// Numbers step by 3 (the index of the entry in 32-bit words): small 5, 8, ... 1208 (402),
// 1210 the empty block (reads give nothing, writes are ignored), big 1211, 1214, ... 2404
// (398). Blocks come zero-filled and are scrubbed when freed. Safe from several threads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace telun::mem {

using BlockNumber = int;
inline constexpr BlockNumber kFirstSmallBlock = 5;
inline constexpr BlockNumber kLastSmallBlock = 1208;
inline constexpr BlockNumber kEmptyBlock = 1210;
inline constexpr BlockNumber kFirstBigBlock = 1211;
inline constexpr BlockNumber kLastBigBlock = 2404;
inline constexpr std::size_t kDefaultPoolSize = 4 * 1024 * 1024;

// Sets up (or resets) the block table with a small-block pool of pool_size bytes; any
// blocks held before are freed.
void init_blocks(std::size_t pool_size = kDefaultPoolSize);

// A zero-filled block of at least size bytes: its number, or 0 when none can be given.
// All small numbers in use: run-time error 221.
BlockNumber new_block(std::size_t size);
// Copies in, cut at the block's capacity; raises the used length. Returns bytes stored.
std::size_t write_block(BlockNumber block, std::size_t offset, const void* data, std::size_t length);
// Copies out, cut at the used length. Returns bytes read.
std::size_t read_block(BlockNumber block, std::size_t offset, void* buffer, std::size_t length);
// Numbers outside 5..2404, off the step of 3, or not in use are ignored.
void free_block(BlockNumber block);
// The first byte of the block, for work in place (nullptr for the empty block or a bad number).
std::uint8_t* block_address(BlockNumber block);

// Used length (-1 for a released small block) and capacity; 0 for bad numbers.
long block_used(BlockNumber block);
std::size_t block_capacity(BlockNumber block);
// Sets the used length (cut at the capacity), for code that filled a block in place.
void set_block_used(BlockNumber block, std::size_t used);

// Pool bookkeeping, for tests and the information screens.
std::size_t pool_size();
std::size_t pool_used_end();
std::size_t pool_free();

}  // namespace telun::mem
