#pragma once

class QString;

// Runs a script file hidden, without waiting, in the script's own folder.
class ScriptRunner
{
public:
    virtual ~ScriptRunner() = default;
    virtual bool runHidden(const QString& scriptPath) = 0;
};

class SystemScriptRunner final : public ScriptRunner
{
public:
    bool runHidden(const QString& scriptPath) override;
};
