# Type stubs of protkit._signatures: the wrapper keeps the wrapped
# function's own type, so the stubs of _protkit type the public calls.
from typing import Any, Callable, TypeVar

_F = TypeVar("_F", bound=Callable[..., Any])

def checked(function: _F) -> _F: ...
