"""Python signatures for the functions bound in C++: a keyword the function
does not take is named in the TypeError (as for any Python function),
rather than pybind11's list of every overload, and inspect.signature shows
the parameters."""

import ast
import functools
import inspect
import re


def _parameters(doc):
    """The parameters of pybind11's first signature line,
    'name(a: int, *, b: str = 'x') -> T'."""
    head = doc.split("\n", 1)[0]
    inside = head[head.index("(") + 1:head.rindex(")")]
    # Split at the commas between parameters, not those inside brackets.
    parts, depth, start = [], 0, 0
    for i, c in enumerate(inside):
        if c in "[(":
            depth += 1
        elif c in "])":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(inside[start:i].strip())
            start = i + 1
    if inside.strip():
        parts.append(inside[start:].strip())
    params, kind = [], inspect.Parameter.POSITIONAL_OR_KEYWORD
    for part in parts:
        if part == "*":
            kind = inspect.Parameter.KEYWORD_ONLY
            continue
        m = re.match(r"(\w+)(?::[^=]*)?(?:=\s*(.*))?$", part)
        name, default = m.group(1), m.group(2)
        value = inspect.Parameter.empty
        if default is not None:
            try:
                value = ast.literal_eval(default.strip())
            except (ValueError, SyntaxError):
                value = _Shown(default.strip())
        params.append(inspect.Parameter(name, kind, default=value))
    return params


class _Shown:
    """A default that pybind11 shows as text only (an empty list, None)."""

    def __init__(self, text):
        self.text = text

    def __repr__(self):
        return self.text


def checked(function):
    """`function` behind a Python signature that checks the keywords."""
    try:
        signature = inspect.Signature(_parameters(function.__doc__ or ""))
    except (ValueError, AttributeError):
        return function
    name = function.__name__

    @functools.wraps(function)
    def call(*args, **kwargs):
        try:
            signature.bind_partial(*args, **kwargs)
        except TypeError as e:
            raise TypeError("%s(): %s" % (name, e)) from None
        return function(*args, **kwargs)

    call.__signature__ = signature
    return call
