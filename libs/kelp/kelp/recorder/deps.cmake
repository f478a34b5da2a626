# Recorders of a real microphone capture through Talvo's ALSA capture layer.
list(APPEND kelp_deps talvo_audio)
