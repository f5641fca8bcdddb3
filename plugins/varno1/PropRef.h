#pragma once
// How a builder names one property of one engine object, and how it writes
// an input as a weighted sum of outputs plus a constant:
//
//     em[L"INPUT"].Connect(8.0f * left[L"RECEIVE"] + 8.0f * right[L"RECEIVE"]);
//     sh[L"INPUT"].Connect(18000.0f * ge[L"ENVELOPE"] - 0.7f * freqHz);
//
// A PropRef is a plain value: the engine's object and property indices and a
// gain, never a pointer into a handle. A sum holds its terms by value in a
// fixed-size array, so a term can be reused in any number of sums and is
// patched exactly once per Connect that names it. Nothing here allocates.

#include "client/DSPEngineClient.h"

#include <array>
#include <cstddef>
#include <utility>

template <std::size_t N>
struct Sum;

class PropRef {
public:
    PropRef(dorve::DSPEngineClient& engine, int object, int prop, float gain = 1.0f)
        : engine(&engine), object(object), prop(prop), gain(gain)
    {
    }

    void SetFloat(float value) const;
    void SetInt(int value) const;
    // One more constant for this input, added to every other one it has.
    void SetBase(float value) const;

    // One Patch per term of `source`, then one PatchBase with its constant
    // (also when that is 0: an input patched only from outputs still needs
    // one to be prepared).
    template <std::size_t N>
    void Connect(const Sum<N>& source) const;
    void Connect(const PropRef& source) const;
    // One Patch of `term` into this input and no constant: for inputs fed
    // by many terms that get their one constant afterwards (SetBase).
    void AddTerm(const PropRef& term) const { PatchFrom(term); }

    int Prop() const { return prop; }
    PropRef Scaled(float k) const { return PropRef(*engine, object, prop, gain * k); }

private:
    void PatchFrom(const PropRef& term) const;

    dorve::DSPEngineClient* engine;
    int object;
    int prop;
    float gain;
};

// Terms (each a gain times an output) and the constant of one input's value.
template <std::size_t N>
struct Sum {
    std::array<PropRef, N> terms;
    float constant;
};

inline PropRef operator*(float k, const PropRef& ref)
{
    return ref.Scaled(k);
}

inline PropRef operator-(const PropRef& ref)
{
    return ref.Scaled(-1.0f);
}

inline Sum<2> operator+(const PropRef& a, const PropRef& b)
{
    return {{a, b}, 0.0f};
}

inline Sum<2> operator-(const PropRef& a, const PropRef& b)
{
    return a + -b;
}

inline Sum<1> operator+(const PropRef& a, float constant)
{
    return {{a}, constant};
}

inline Sum<1> operator-(const PropRef& a, float constant)
{
    return {{a}, -constant};
}

template <std::size_t N>
Sum<N + 1> operator+(const Sum<N>& sum, const PropRef& term)
{
    return [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        return Sum<N + 1>{{sum.terms[I]..., term}, sum.constant};
    }
    (std::make_index_sequence<N>());
}

template <std::size_t N>
Sum<N + 1> operator-(const Sum<N>& sum, const PropRef& term)
{
    return sum + -term;
}

template <std::size_t N>
Sum<N> operator+(Sum<N> sum, float constant)
{
    sum.constant += constant;
    return sum;
}

template <std::size_t N>
Sum<N> operator-(Sum<N> sum, float constant)
{
    sum.constant -= constant;
    return sum;
}

template <std::size_t N>
void PropRef::Connect(const Sum<N>& source) const
{
    for (const PropRef& term : source.terms)
        PatchFrom(term);
    SetBase(source.constant);
}

inline void PropRef::Connect(const PropRef& source) const
{
    PatchFrom(source);
    SetBase(0.0f);
}
