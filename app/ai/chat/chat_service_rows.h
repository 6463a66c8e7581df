#pragma once

#include "app/core/services/service_registration.h"

namespace quorvel {

// Fills the rows of the stored chats in the seeds: the chat list (row 105), the change
// stream (106), a chat with its messages (107), the user's message (108), rejecting a
// proposal (109), deleting a chat (110) and the queries that bundle them, with the
// store and answer calls of the chat's controller (302).
void addChatRows(ServiceSeeds &seeds);

} // namespace quorvel
