# LightResult.to_dataframe: one row per organ for analysis with pandas, which the
# package does not need otherwise and so does not require.
import numpy as np

from ._lumvera import LumveraError


class LumveraModuleNotFoundError(LumveraError, ModuleNotFoundError):
    """A module a call needs is not installed (pandas for to_dataframe)."""


# What each column holds and in which units; the light columns carry their
# sample's number, "light 1", "light per area 1", ...
UNITS = {
    "organ": "the organ's name",
    "area": "one-sided area, scene units squared",
    "light": "absorbed light (the mean over the runs), in the light one unit of area across "
             "the beam of a source of intensity 1 receives",
    "light per area": "light per unit of the organ's area",
    "noise %": "standard error of the light summed over the samples, in % of it; NaN when "
               "unknown",
    "sunlit share": "share of the area the beam reaches directly; NaN when not a beam",
}


def to_dataframe(self):
    """to_dataframe() -> pandas.DataFrame

    One row per organ: organ, area, light k and light per area k for each spectrum
    sample k from 1, noise % (100 times organ_noise) and sunlit share; the columns'
    units are in the frame's attrs["units"]. Raises LumveraModuleNotFoundError (a
    ModuleNotFoundError) when pandas is not installed."""
    try:
        import pandas
    except ImportError as missing:
        raise LumveraModuleNotFoundError(
            "LightResult.to_dataframe needs pandas: install pandas (pip install pandas) "
            "to make a DataFrame", name="pandas") from missing
    organs = len(self.organ_names)
    columns = {"organ": list(self.organ_names), "area": self.organ_area}
    light, per_area = self.organ_light, self.organ_light_per_area
    for k in range(light.shape[1]):
        columns[f"light {k + 1}"] = light[:, k]
    for k in range(per_area.shape[1]):
        columns[f"light per area {k + 1}"] = per_area[:, k]
    columns["noise %"] = 100 * self.organ_noise
    sunlit = self.organ_sunlit
    columns["sunlit share"] = np.full(organs, np.nan) if sunlit is None else sunlit
    frame = pandas.DataFrame(columns)
    units = {}
    for name in frame.columns:
        units[name] = UNITS.get(name.rstrip("0123456789").rstrip(), "")
    frame.attrs["units"] = units
    return frame
