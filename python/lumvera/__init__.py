# The package lumvera: the compiled module _lumvera under the name users import.
# Everything public is the extension's, but for LightResult.to_dataframe, written
# in Python in _dataframe.py, and the error it raises without pandas.
from ._lumvera import *  # noqa: F401,F403
from ._lumvera import __doc__, __version__  # noqa: F401
from . import _lumvera
from ._dataframe import LumveraModuleNotFoundError, to_dataframe as _to_dataframe

_to_dataframe.__qualname__ = "LightResult.to_dataframe"
LightResult.to_dataframe = _to_dataframe  # noqa: F405

# The classes and functions say they belong to lumvera, as the error classes
# already do, so that reprs and help() show the name users import.
for _name in dir(_lumvera):
    if not _name.startswith("_"):
        try:
            getattr(_lumvera, _name).__module__ = __name__
        except (AttributeError, TypeError):
            pass
LumveraModuleNotFoundError.__module__ = _to_dataframe.__module__ = __name__
del _name, _lumvera, _to_dataframe
