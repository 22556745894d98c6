// What the prepared-pages store asks of the engine that fills it: where the
// engine stands on the page, the page total and which pass is running.
#pragma once

class TfrxCustomEngine {
public:
    virtual ~TfrxCustomEngine() = default;

    virtual bool Running() const = 0;
    // The engine runs its report twice and is in the second run now.
    virtual bool DoublePass() const = 0;
    virtual bool FinalPass() const = 0;
    virtual double CurY() const = 0;
    virtual int TotalPages() const = 0;
};
