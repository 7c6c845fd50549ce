"""Progress of a long step as tqdm bars, one a phase; silent without tqdm or when not wanted."""


class Progress:
    def __init__(self, wanted):
        self._bar = None
        self._phase = None
        self._tqdm = None
        if wanted:
            try:
                from tqdm import tqdm
            except ImportError:
                return
            self._tqdm = tqdm

    def callback(self):
        """What the binding calls with (phase, percent), or None to show nothing."""
        return self._update if self._tqdm is not None else None

    def _update(self, phase, percent):
        if phase != self._phase:
            self.close()
            self._phase = phase
            self._bar = self._tqdm(total=100, desc=phase, unit="%", leave=False,
                                   bar_format="{desc}: {percentage:3.0f}%|{bar}|", delay=0.5)
        self._bar.n = min(percent, 100.0)
        self._bar.refresh()

    def close(self):
        if self._bar is not None:
            self._bar.close()
            self._bar = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False
