/*
 * Finds an operation by its registered name and appends it to a callback list; the probe registers
 * Mark so that it can be bound this way.
 */
#include "staging/StagingFixture.h"

#include "casework/engine/core/TypeBuilder.h"

#include <gtest/gtest.h>

namespace casework::test {

CASEWORK_REGISTER(StagingProbe)

void StagingProbe::describe(TypeBuilder<StagingProbe>& t) {
    t.operation("Mark", &StagingProbe::Mark);
}

void bindCall(CallbackList& list, Component& target, const std::string& operation, OpArg argument) {
    const OpInfo* op = target.type().findOperation(operation);
    // A failed assertion returns from this function, so an unknown name fails the test and adds no
    // binding with a null operation.
    ASSERT_NE(op, nullptr) << operation;
    list.bindings.push_back({Ref<Component>(&target), {}, op, std::move(argument), operation});
}

} // namespace casework::test
