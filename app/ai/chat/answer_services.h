#pragma once

#include "app/ai/chat/answer_run.h"

namespace quorvel {

class ServiceContainer;

// The answer's services as the app has them: the container's chat store, the smart role
// through the AI gateway, the actions run in the app, and the paid modules the current
// settings route a call to. The container outlives every answer it starts.
AnswerServices answerServicesOf(ServiceContainer &services);

} // namespace quorvel
