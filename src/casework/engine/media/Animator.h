#pragma once
// Animator: holds the parameters that drive a character's animations, by name. The logic only sets them;
// the inspector and traces show them.

#include "casework/engine/core/Component.h"

#include <map>
#include <string>
#include <variant>

namespace casework {

class Animator : public Component {
    CASEWORK_TYPE(Animator, Component)

public:
    using Value = std::variant<bool, float, int>;
    void setBool(const std::string& name, bool value) { set(name, value); }
    void setFloat(const std::string& name, float value) { set(name, value); }
    void setInteger(const std::string& name, int value) { set(name, value); }
    /// Sets a trigger; it stays set until an animation consumes it (`resetTrigger`).
    void setTrigger(const std::string& name) { triggers_[name] = true; }
    void resetTrigger(const std::string& name) { triggers_.erase(name); }
    bool getBool(const std::string& name) const;
    float getFloat(const std::string& name) const;
    bool triggerSet(const std::string& name) const { return triggers_.count(name) != 0; }
    const std::map<std::string, Value>& parameters() const { return params_; }
    const std::map<std::string, bool>& triggers() const { return triggers_; }
    static void describe(TypeBuilder<Animator>& t);

private:
    void set(const std::string& name, Value value);
    std::map<std::string, Value> params_;
    std::map<std::string, bool> triggers_;
};

} // namespace casework
