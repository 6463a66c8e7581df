#pragma once

namespace quorvel {

// Hands the pages the allocator holds free back to the system: glibc keeps a thread's
// freed memory in its arena, so a large read that is over still counts in the process's
// size until trimmed. Walks every arena, so it belongs after a large hand-over, not in a
// loop. Does nothing where glibc's allocator is not the one in use.
void giveFreedMemoryBack();

} // namespace quorvel
