// placeholder: the one-thread game in a worker
